// The program accepts the built front as its tool file: the identity the
// build settings give by default is the one the front's executable carries.
#include <gtest/gtest.h>

#include "base/text.h"
#include "build_settings.h"
#include "job/tool_identity.h"
#include "support/front_paths.h"
#include "transcoder/files.h"

namespace {

TEST(FrontIdentity, TheBuiltFrontCarriesTheIdentityTheProgramChecks) {
  const std::unique_ptr<transcoder::TFileSystem> files = transcoder::MakeNativeFileSystem();
  const std::u16string front = fronttest::BuiltFront();
  ASSERT_TRUE(files->FileExists(front));
  EXPECT_TRUE(ToolIdentityMatches(*files, front, build_settings::kToolIdentity));
}

}  // namespace
