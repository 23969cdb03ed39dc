/*
 * Checks which variables SetGameEnvironment sets, removes or leaves alone, by changing the test
 * process's own environment and reading it back with EnvText. ScopedEnv gives each variable a
 * known starting value.
 */
#include "launcher/shell/library/game_environment.h"

#include <gtest/gtest.h>

#include "launcher/shell/folders/environment.h"
#include "launcher/shell/test_support/scoped_env.h"

namespace {

using Vars = std::optional<std::string>;

// In the three expected values, nullopt means that the variable must be gone, which differs from
// being empty.
struct EnvCase {
  const char* name;
  bool full_screen;
  int frame_rate;
  int vsync;
  Vars fullscreen, framerate, vsync_text;
};

class GameEnvironment : public ::testing::TestWithParam<EnvCase> {};

// The launcher's own values of the variables never reach the game: each one
// is set from the settings or removed.
TEST_P(GameEnvironment, FollowsTheSettings) {
  const EnvCase& c = GetParam();
  // Planting a value first makes the removal visible: without it, a variable that was never set
  // would pass as removed.
  ScopedEnv fullscreen(L"VOSK_FULLSCREEN", L"launcher's own");
  ScopedEnv framerate(L"VOSK_FRAMERATE", L"launcher's own");
  ScopedEnv vsync(L"VOSK_VSYNC", L"launcher's own");
  Settings s;
  s.full_screen = c.full_screen;
  s.frame_rate = c.frame_rate;
  s.vsync = c.vsync;
  SetGameEnvironment(s, L"C:\\games\\vosk12", false);
  EXPECT_EQ(EnvText("VOSK_FULLSCREEN"), c.fullscreen);
  EXPECT_EQ(EnvText("VOSK_FRAMERATE"), c.framerate);
  EXPECT_EQ(EnvText("VOSK_VSYNC"), c.vsync_text);
}

// A frame rate of 60 and a vsync of 0 both expect no variable. The last row sets all three at
// once.
INSTANTIATE_TEST_SUITE_P(
    Settings, GameEnvironment,
    ::testing::Values(EnvCase{"Defaults", false, 60, 0, std::nullopt, std::nullopt, std::nullopt},
                      EnvCase{"FullScreen", true, 60, 0, "1", std::nullopt, std::nullopt},
                      EnvCase{"ThirtyFrames", false, 30, 0, std::nullopt, "30", std::nullopt},
                      EnvCase{"VsyncOn", false, 60, 1, std::nullopt, std::nullopt, "on"},
                      EnvCase{"VsyncAdaptive", true, 30, 2, "1", "30", "adaptive"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameEnvironmentWine, Vkd3dVariablesOnlyUnderWine) {
  // One variable starts with a value and the other without, so the first call shows that nothing
  // is overwritten and nothing is created outside Wine.
  ScopedEnv debug(L"VKD3D_DEBUG", L"kept");
  ScopedEnv log(L"VKD3D_LOG_FILE", std::nullopt);
  SetGameEnvironment(Settings{}, L"C:\\games\\vosk12", false);
  EXPECT_EQ(EnvText("VKD3D_DEBUG"), "kept");
  EXPECT_EQ(EnvText("VKD3D_LOG_FILE"), std::nullopt);
  SetGameEnvironment(Settings{}, L"C:\\games\\vosk12", true);
  EXPECT_EQ(EnvText("VKD3D_DEBUG"), "warn");
  EXPECT_EQ(EnvText("VKD3D_LOG_FILE"), "C:\\games\\vosk12\\vkd3d.log");
}

}  // namespace
