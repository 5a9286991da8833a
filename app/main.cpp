// velotunnel: parses the command line and runs the game (see App).
#include <cstdio>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  vt::AppOptions options;
  std::string error;
  if (!vt::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "velotunnel: %s\n%s", error.c_str(), vt::UsageText());
    return 2;
  }
  if (options.version) {
    std::printf("velotunnel %s\n", VT_VERSION);
    return 0;
  }
  if (options.help) {
    std::fputs(vt::UsageText(), stdout);
    return 0;
  }
#ifdef __EMSCRIPTEN__
  // The page's frames go on after main returns, so the game outlives this stack frame.
  return (new vt::App(options))->Run();
#else
  vt::App app(options);
  return app.Run();
#endif
}
