// The form's settings as this build and the running program give them.
#include "window/form_services.h"

#include "base/own_path.h"
#include "build_settings.h"

namespace window {

TFormSettings NativeFormSettings(const PathRules& paths) {
  return TFormSettings{OwnExecutablePath(), build_settings::kWebUrl, paths, build_settings::kToolIdentity,
                       kInvariantFormat};
}

}  // namespace window
