// The solver's state packer as a processor without AVX2 runs it (its plain 8-byte compares),
// whatever this machine has: linked by tests/solver_narrow_test.cpp in place of the packer.
#define __builtin_cpu_supports(feature) 0
#include "solver/state_pack.cpp"
