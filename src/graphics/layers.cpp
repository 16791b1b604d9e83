// The plug-in libraries graphics calls: layer plug-ins (`setlayer`, their
// Initialize, Message and Finalize calls; Draw and Timer are called by the
// composition and the animation tick) and command plug-ins (`exec_dll`).

#include <cstring>

#include "script/context.h"
#include "script/error.h"
#include "graphics/graphics.h"
#include "platform/platform.h"

namespace mrv::gfx {

void SplitLibrarySpec(const std::string& spec, std::string* library, std::string* parameters) {
  const size_t slash = spec.find('/');
  *library = spec.substr(0, slash);
  *parameters = slash == std::string::npos ? "" : spec.substr(slash + 1);
}

void RethrowPluginFault(Engine& e) {
  if (!e.gfx.pluginFault) return;
  std::exception_ptr fault = e.gfx.pluginFault;
  e.gfx.pluginFault = nullptr;
  std::rethrow_exception(fault);
}

void SetLayer(Engine& e, int n, int interval, const std::string& spec) {
  if (n < 0 || n >= limits::kLayers) ErrorReport(e, "エラー", "レイヤ番号が不正です");
  LayerSlot& l = e.gfx.scene.layers[n];
  std::string library;
  SplitLibrarySpec(spec, &library, &l.parameters);
  l.interval = interval;
  auto find = [&](const char* name) { return e.plugins.GetProc(e, library, name); };
  l.initialize = reinterpret_cast<LayerInitializeFn>(find("Initialize"));
  l.finalize = reinterpret_cast<LayerFinalizeFn>(find("Finalize"));
  l.draw = reinterpret_cast<LayerDrawFn>(find("Draw"));
  l.timer = reinterpret_cast<LayerTimerFn>(find("Timer"));
  l.message = reinterpret_cast<LayerMessageFn>(find("Message"));
}

void StartLayerPlugins(Engine& e) {
  for (LayerSlot& l : e.gfx.scene.layers) {
    if (!l.initialize) continue;
    l.initialize(l.parameters.c_str());
    RethrowPluginFault(e);
  }
}

void FinishLayerPlugins(Engine& e) {
  for (LayerSlot& l : e.gfx.scene.layers) {
    if (!l.finalize) continue;
    LayerFinalizeFn finalize = l.finalize;
    l.finalize = nullptr;  // once, also when the run ends inside it
    finalize();
    e.gfx.pluginFault = nullptr;  // the run is ending anyway
  }
}

// The return value as a plug-in receives it: the number, and the string in
// a buffer of its largest size and the terminator.
struct ReturnBuffer {
  explicit ReturnBuffer(const ReturnValue& r) : number(r.number) {
    std::memcpy(text, r.text.data(), std::min(r.text.size(), sizeof text - 1));
  }
  void Store(ReturnValue& r) const {
    r.number = number;
    r.text.assign(text, strnlen(text, sizeof text - 1));
  }
  int32_t number;
  char text[limits::kReturnText + 1] = {};
};

void SendLayerMessage(Engine& e, int n, const std::string& message) {
  LayerSlot* l = n >= 0 && n < limits::kLayers ? &e.gfx.scene.layers[n] : nullptr;
  if (!l || !l->message) ErrorReport(e, "エラー", "そのレイヤにはメッセージ関数がありません。");
  ReturnBuffer ret(e.ret);
  const int32_t changed = l->message(message.c_str(), &ret.number, ret.text);
  RethrowPluginFault(e);
  ret.Store(e.ret);
  if (changed) AddDirty(e, 0, 0, e.screenWidth, e.screenHeight);
}

using CommandPluginFn = int32_t (*)(void* instance, void* window, const char* parameters,
                                    int32_t* number, char* text);

void RunCommandPlugin(Engine& e, const std::string& spec) {
  std::string library, parameters;
  SplitLibrarySpec(spec, &library, &parameters);
  auto main = reinterpret_cast<CommandPluginFn>(
      e.plugins.GetProc(e, library, "MrvlPlugInMain"));
  if (!main) ErrorReport(e, "エラー", "exec_dllへのDLL指定が不正です");
  ReturnBuffer ret(e.ret);
  MovieState& m = e.gfx.movie;
  const bool suppressed = m.paintSuppressed;
  m.paintSuppressed = true;
  const int32_t result =
      main(nullptr, e.platform.NativeWindow(), parameters.c_str(), &ret.number, ret.text);
  m.paintSuppressed = suppressed;
  RethrowPluginFault(e);
  ret.Store(e.ret);
  if (result == 1) Present(e);
}

}  // namespace mrv::gfx
