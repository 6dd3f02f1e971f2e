# The type stub of the module, written from the method catalogue and the job
# lists whenever they change; building the module target writes it too.
file(GLOB _zuv_job_lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/runtime/jobs/*.def)
add_custom_command(
  OUTPUT ${ZUV_MODULE_DIR}/_native.pyi
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/gen_stub.py ${ZUV_MODULE_DIR}/_native.pyi
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/gen_stub.py ${PROJECT_SOURCE_DIR}/scripts/catalogue.py
          ${PROJECT_SOURCE_DIR}/scripts/method_forms.txt ${PROJECT_SOURCE_DIR}/src/runtime/catalogue.def
          ${_zuv_job_lists}
  COMMENT "Writing the type stub _native.pyi"
  VERBATIM)
add_custom_target(_native_stub DEPENDS ${ZUV_MODULE_DIR}/_native.pyi)
add_dependencies(_native _native_stub)
