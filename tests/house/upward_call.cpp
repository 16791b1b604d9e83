// A file of the graphics layer as the layer check's self-test builds it
// (tests/house/check_layers_test.sh): linked like the layer's wall, it must
// fail when it calls the engine layer through a prototype written by hand,
// and link when it calls only the layers below (MIRAVEL_CALL_BELOW).
#include <string>
#include <string_view>

namespace mrv {
struct Engine;
void RunMenuCommand(Engine& e, int id);    // the engine layer's, declared by hand
std::string SjisToUtf8(std::string_view);  // the script layer's
}  // namespace mrv

#ifdef MIRAVEL_CALL_BELOW
std::string Call(mrv::Engine&) { return mrv::SjisToUtf8("a"); }
#else
std::string Call(mrv::Engine& e) {
  mrv::RunMenuCommand(e, 40001);
  return {};
}
#endif

int main() { return 0; }
