// Compiled by the layer checks (tests/CMakeLists.txt) with LAYER_HEADER set to
// one of the game's headers and the include path of one layer: it compiles
// only if that layer may see the header.
#include LAYER_HEADER
