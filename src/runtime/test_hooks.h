// Functions for the Python tests only, added to the module when the
// environment sets ZUV_TEST_HOOKS=1; a normal import never sees them.
#pragma once
#include "runtime/host.h"

namespace runtime {

int add_test_hooks(PyObject* module);

}  // namespace runtime
