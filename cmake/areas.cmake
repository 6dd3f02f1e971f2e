# One static library per source area, in layering order: each area may use only
# the areas before it (scripts/check_layering.py enforces the includes).
set(ZUV_AREAS
  base json values formula formats model crdt document xlsx functions mirror
  table eval graph scheduler fill cf schema pivot solver storage api)

# The engine's own code builds warning-free and stays so; tests and benchmarks
# keep the plain warning flags. Sanitizer instrumentation makes GCC's flow
# warnings guess wrong, so that developer build only reports them.
if(ZUV_SANITIZE)
  option(ZUV_WERROR "Treat warnings in src/ as errors" OFF)
else()
  option(ZUV_WERROR "Treat warnings in src/ as errors" ON)
endif()
set(ZUV_SRC_WARNING_FLAGS "")
if(ZUV_WERROR)
  set(ZUV_SRC_WARNING_FLAGS -Werror)
endif()

set(ZUV_AREA_LIBS "")
set(_prev "")
foreach(area IN LISTS ZUV_AREAS)
  set(dir ${PROJECT_SOURCE_DIR}/src/${area})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.S)
  if(_srcs)
    add_library(zuv_${area} STATIC ${_srcs})
    target_include_directories(zuv_${area} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(zuv_${area} PRIVATE ${ZUV_SRC_WARNING_FLAGS})
    if(_prev)
      target_link_libraries(zuv_${area} PUBLIC zuv_${_prev})
    endif()
    if(EXISTS ${dir}/deps.cmake)
      include(${dir}/deps.cmake)
    endif()
    set(_prev ${area})
    list(APPEND ZUV_AREA_LIBS zuv_${area})
  endif()
endforeach()

# Everything, for test binaries and the module.
add_library(zuv_all INTERFACE)
target_link_libraries(zuv_all INTERFACE zuv_${_prev})

# The extension module; runtime is the last layer and compiles straight into it
# so that the init symbol is never dropped by the static linker.
file(GLOB_RECURSE _runtime_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/runtime/*.cpp)
Python3_add_library(_native MODULE WITH_SOABI ${_runtime_srcs})
target_include_directories(_native PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(_native PRIVATE ${ZUV_SRC_WARNING_FLAGS})
target_link_libraries(_native PRIVATE zuv_all)
set_target_properties(_native PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${ZUV_MODULE_DIR}
  CXX_VISIBILITY_PRESET hidden)
