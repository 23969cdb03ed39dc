// One launcher frame built headless (NewFrame to Render, the renderer's
// texture requests answered): the idle frame (cards, header row, footer),
// side by side with the same frame without the header row, and with each
// small popup open. The frame loop waits 16 ms between frames; an idle
// frame should stay under 0.2 ms and the header row at most double the
// cards-only frame.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "launcher/shell/ui/game_cards.h"
#include "launcher/shell/ui/test_support/launcher_frame_fixture.h"

namespace {

void Run(benchmark::State& bench, LauncherFrame& frame) {
  frame.Frames(5);  // fonts baked, popups open
  for (auto _ : bench) frame.ui().Frame();
}

void IdleFrame(benchmark::State& bench) {
  LauncherFrame frame;
  Run(bench, frame);
}

// The cards and the background without the header row and its popups.
void CardsOnlyFrame(benchmark::State& bench) {
  LauncherFrame frame;
  frame.ui().SetFrame([&frame] {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::GetStyle().FontScaleMain = std::min(io.DisplaySize.x / 1280, io.DisplaySize.y / 800);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##launcher", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilledMultiColor(ImVec2(0, 0), io.DisplaySize, IM_COL32(16, 20, 24, 255),
                                  IM_COL32(16, 20, 24, 255), IM_COL32(8, 10, 12, 255), IM_COL32(8, 10, 12, 255));
    ImGui::PushFont(frame.state.title_font, 40.0f);
    ImGui::SetCursorPos(ImVec2(56, 34));
    ImGui::TextUnformatted("Galvoran");
    ImGui::PopFont();
    DrawGameCards(frame.state);
    ImGui::End();
  });
  Run(bench, frame);
}

void CrashQuestionOpen(benchmark::State& bench) {
  LauncherFrame frame;
  frame.state.settings.crash_reports = -1;
  frame.state.ask_crash_reports = true;
  Run(bench, frame);
}

void WhatsNewOpen(benchmark::State& bench) {
  LauncherFrame frame;
  frame.state.whats_new = ReleaseNotesTable();
  frame.state.show_whats_new = true;
  Run(bench, frame);
}

void FullStatusLine(benchmark::State& bench) {
  LauncherFrame frame;
  frame.readouts.relay_reachable = 1;
  frame.readouts.update_state = UpdateState::Downloading;
  frame.readouts.update_message = "Downloading the update...";
  frame.readouts.update_progress = 0.5f;
  frame.readouts.cloud_status = "Saves in sync.";
  frame.readouts.signed_in = true;
  frame.readouts.username = "player";
  frame.services.pending_reports = 2;
  Run(bench, frame);
}

BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CardsOnlyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullStatusLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(CrashQuestionOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(WhatsNewOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
