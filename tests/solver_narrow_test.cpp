// The solver's tests again, with the state packer on its plain path (no AVX2), which machines
// with AVX2 never run otherwise: the same searches must find the same answers.
// tests/support/state_pack_narrow.cpp is linked in place of the packer.
#if defined(__GNUC__) && !defined(__clang__)
// The suite's fixtures live in its file's unnamed namespace, which is this file's here.
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
#include "tests/solver_test.cpp"
