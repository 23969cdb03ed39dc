/*
 * Draws the account popup afresh each frame from one shared set of form buffers and the account
 * service's state. OpenAccountScreen turns a pending request into an open popup, and
 * DrawAccountScreen then picks what to show: a finished request closes the popup, otherwise the
 * signed-in view or the sign-in form is drawn, with its controls disabled while a request is busy.
 * A form is checked against the rules after its entries are drawn, so the submit button and the
 * Enter key judge what was typed in the same frame. Passwords leave the buffers as short-lived
 * strings that are wiped after use.
 */
#include "launcher/shell/ui/account_screen.h"

#include <imgui.h>

#include <cstring>
#include <string>

#include "launcher/online/account.h"
#include "launcher/online/cloud_saves.h"
#include "launcher/online/session_protect.h"
#include "launcher/shell/ui/on_screen_keyboard.h"
#include "launcher/shell/ui/screen_style.h"
#include "launcher/shell/ui/small_popups.h"

namespace {

using screen::Px;

constexpr float kEntryLeft = 190;
// The e-mail entry is one byte smaller than its buffer.
constexpr size_t kEmailEntrySize = 255;

const char kSignUpNote[] =
    "Reviews show your username, and it will be your name in online play. Your email is never shown. A "
    "forgotten password can't be reset yet, so keep it somewhere safe.";
const char kDeleteWarning[] =
    "This deletes your account, your reviews and your cloud saves for good. The saves on this PC stay.";

AccountForm g_form;
// A one-shot flag: the next entry drawn takes the keyboard focus and clears it, so it lands on the
// first entry of the form.
bool g_take_focus = false;
// The mode drawn last, kept so that a switch between the two forms can be noticed.
bool g_last_sign_up_mode = false;

template <size_t N>
void Zero(std::array<char, N>& buffer) {
  // Volatile stores: the wipe of a password is never left out as a dead store.
  volatile char* p = buffer.data();
  for (size_t i = 0; i < N; ++i) p[i] = 0;
}

void ZeroPasswords() {
  Zero(g_form.password);
  Zero(g_form.password_again);
}

template <size_t N>
std::string Text(const std::array<char, N>& buffer) {
  // The length is bounded by N, so a buffer without a terminator is not read past its end.
  return std::string(buffer.data(), strnlen(buffer.data(), N));
}

struct Rule {
  // Points to a string literal in CheckForm, so a rule can be copied and kept freely.
  const char* text;
  bool holds;
};

void RuleLine(const Rule& rule) {
  ImGui::TextColored(rule.holds ? screen::kGreen : screen::kGrey, "%s  %s", rule.holds ? "+" : "-", rule.text);
}

struct FormRules {
  bool email = false;
  Rule username[2];
  Rule password[3];
  Rule same;
  bool SignUpValid() const {
    return email && username[0].holds && username[1].holds && password[0].holds && password[1].holds &&
           password[2].holds && same.holds;
  }
  // Signing in asks only for a password that isn't empty; the sign-up rules are not applied to it.
  // The password is read from the live buffer, not from the moment CheckForm ran.
  bool SignInValid() const { return email && g_form.password[0] != '\0'; }
};

// Works out all the rules anew from the buffers at each call. With the username "alice123" the
// first username rule holds and the second does not, so SignUpValid is false; "Alice123" satisfies
// both. The username's capital is tested with the password helper.
FormRules CheckForm() {
  const std::string username = Text(g_form.username);
  std::string password = Text(g_form.password);
  std::string again = Text(g_form.password_again);
  const FormRules rules{
      IsValidEmail(Text(g_form.email)),
      {{"6 to 15 letters, numbers or _, starting with a letter", IsValidUsername(username)},
       {"A capital letter", PasswordHasCapital(username)}},
      {{"6 characters or more", PasswordLongEnough(password)},
       {"A capital letter", PasswordHasCapital(password)},
       {"A number or a symbol", PasswordHasDigitOrSymbol(password)}},
      {"Both passwords are the same", !password.empty() && password == again},
  };
  // The result holds just literals and flags, so once these two copies are wiped nothing of the
  // passwords is left in it.
  WipeText(password);
  WipeText(again);
  return rules;
}

// A label on the left and its entry from 190 units to the end of the line;
// true when Enter was pressed in an entry that asks for it.
bool Entry(const char* label, char* buffer, size_t size, ImGuiInputTextFlags flags) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  ImGui::SameLine(Px(kEntryLeft));
  // The focus call applies to the next widget, so it has to come after the label and directly
  // before the text field.
  if (g_take_focus) {
    ImGui::SetKeyboardFocusHere();
    g_take_focus = false;
  }
  return TextField(label, buffer, size, 0, flags);
}

void FailureMessage() {
  if (AccountState() != RequestState::Failed) return;
  screen::ColouredText(screen::kErrorRed, AccountMessage());
}

// The end of an operation: the footer says what happened and the popup closes.
void FinishOperation(LauncherState& state) {
  // The service reports the same Done for every operation, so the sign-in state tells them apart:
  // a sign-in or sign-up leaves the user signed in, a deletion does not.
  const bool signed_in = IsSignedIn();
  state.footer_message = signed_in ? "Signed in as " + AccountUsername() + "." : "Your account was deleted.";
  ZeroPasswords();
  // Without this the state would stay Done, and the next opening could be taken for another
  // finished operation if nothing else reset it.
  ResetAccountState();
  Zero(g_form.username);
  Zero(g_form.email);
  // Must be read before the flag is cleared below. After a deletion the reviews are not reopened.
  if (signed_in && state.return_to_reviews) state.reviews_request = true;
  state.account_delete_mode = false;
  ImGui::CloseCurrentPopup();
  state.return_to_reviews = false;
}

void SignedInView(LauncherState& state, bool busy) {
  ImGui::PushFont(state.ui_font, 30.0f);
  const std::string name = AccountUsername();
  ImGui::TextUnformatted(name.c_str(), name.c_str() + name.size());
  ImGui::PopFont();
  screen::ColouredText(screen::kGrey, IsOwner() ? "Owner of this launcher. You can remove any review."
                                                : "Reviews show this name, and online play will use it.");
  ImGui::Spacing();
  if (state.account_delete_mode) {
    ImGui::TextUnformatted(kDeleteWarning);
    ImGui::Spacing();
    ImGui::BeginDisabled(busy);
    // No Enter flag is passed and the result is ignored, so a deletion starts from its button
    // alone.
    Entry("Password", g_form.password.data(), g_form.password.size(), ImGuiInputTextFlags_Password);
    ImGui::EndDisabled();
  } else {
    // The setting 2 means on; any other value shows an empty box.
    bool on = state.cloud_setting == 2;
    if (ImGui::Checkbox("Keep my saves in my account (cloud saves)", &on)) {
      CloudSetEnabled(on);
      // Read back from the service, so the box shows the setting it now reports rather than the
      // click.
      state.cloud_setting = CloudSavesSetting();
    }
    const std::string project = CloudProjectStatusText();
    if (!project.empty()) {
      ImGui::Spacing();
      screen::ColouredText(screen::kGrey, project);
    }
  }
  FailureMessage();

  screen::ButtonLineAbove(66);
  ImGui::BeginDisabled(busy);
  if (state.account_delete_mode) {
    // Nested inside the busy block: an inner block can add a reason to be disabled but can't
    // enable what the outer one disabled.
    ImGui::BeginDisabled(g_form.password[0] == '\0');
    // The part from ### on is the button's identity, so it stays the same widget while its caption
    // changes.
    if (ImGui::Button(busy ? "Deleting...###delete" : "Delete for good###delete", ImVec2(Px(200), Px(50)))) {
      std::string password = Text(g_form.password);
      DeleteAccount(password);
      WipeText(password);
      // The entry is emptied as soon as the request is handed over, so after a refusal the
      // password has to be typed again.
      Zero(g_form.password);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Back", ImVec2(Px(140), Px(50)))) {
      state.account_delete_mode = false;
      ZeroPasswords();
      ResetAccountState();
    }
  } else {
    if (ImGui::Button("Sign out", ImVec2(Px(150), Px(50)))) {
      SignOut();
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Delete account", ImVec2(Px(190), Px(50)))) {
      ZeroPasswords();
      state.account_delete_mode = true;
      // Drops an earlier failure, which would otherwise appear under the delete warning.
      ResetAccountState();
    }
    ImGui::SameLine();
    if (ImGui::Button("Close", ImVec2(Px(140), Px(50)))) {
      ImGui::CloseCurrentPopup();
      state.account_delete_mode = false;
    }
  }
  ImGui::EndDisabled();
}

void SignedOutForm(LauncherState& state, bool busy) {
  const bool sign_up = state.sign_up_mode;
  if (sign_up != g_last_sign_up_mode) g_take_focus = true;
  g_last_sign_up_mode = sign_up;

  ImGui::PushFont(state.ui_font, 28.0f);
  ImGui::TextUnformatted(sign_up ? "Create your account" : "Sign in");
  ImGui::PopFont();
  ImGui::Spacing();

  const ImGuiInputTextFlags enter = ImGuiInputTextFlags_EnterReturnsTrue;
  bool entered = false;
  ImGui::BeginDisabled(busy);
  // |= calls Entry in any case. A short-circuiting || would skip drawing the later entries in the
  // frame where Enter was pressed.
  entered |= Entry("Email", g_form.email.data(), kEmailEntrySize, enter);
  if (sign_up) {
    entered |= Entry("Username", g_form.username.data(), g_form.username.size(), enter);
    // Checked after the username entry is drawn, so the lines already reflect this frame's typing.
    for (const Rule& rule : CheckForm().username) RuleLine(rule);
  }
  entered |= Entry("Password", g_form.password.data(), g_form.password.size(),
                   enter | ImGuiInputTextFlags_Password);
  if (sign_up) {
    for (const Rule& rule : CheckForm().password) RuleLine(rule);
    entered |= Entry("Password again", g_form.password_again.data(), g_form.password_again.size(),
                     enter | ImGuiInputTextFlags_Password);
    RuleLine(CheckForm().same);
  }
  ImGui::EndDisabled();
  if (sign_up) screen::ColouredText(screen::kGrey, kSignUpNote);
  FailureMessage();

  // Checked once more now that all entries have been drawn; the earlier results may predate a
  // change in a later entry.
  const FormRules rules = CheckForm();
  const bool valid = sign_up ? rules.SignUpValid() : rules.SignInValid();
  screen::ButtonLineAbove(66);
  ImGui::BeginDisabled(busy || !valid);
  const char* submit_label = busy ? "One moment...###submit" : sign_up ? "Sign up###submit" : "Sign in###submit";
  bool submit = ImGui::Button(submit_label, ImVec2(Px(170), Px(50)));
  ImGui::EndDisabled();
  // A separate block, because leaving or switching must stay possible with an invalid form, though
  // not during a request.
  ImGui::BeginDisabled(busy);
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(Px(130), Px(50)))) {
    ZeroPasswords();
    ResetAccountState();
    state.account_delete_mode = false;
    ImGui::CloseCurrentPopup();
    state.return_to_reviews = false;
  }
  ImGui::SameLine();
  if (ImGui::Button(sign_up ? "I have an account###switch" : "Create an account###switch",
                    ImVec2(Px(230), Px(50)))) {
    // Both passwords go, while the email and username stay for the other form. The new mode is
    // drawn from the next frame, where the change also moves the focus.
    ZeroPasswords();
    ResetAccountState();
    state.account_delete_mode = false;
    state.sign_up_mode = !state.sign_up_mode;
  }
  ImGui::EndDisabled();

  // Enter doesn't pass through the disabled button, so validity and busy are tested here again.
  if (entered && valid && !busy) submit = true;
  if (!submit) return;
  // The service takes copies; this one is wiped once handed over.
  std::string password = Text(g_form.password);
  if (sign_up) {
    SignUp(Text(g_form.email), Text(g_form.username), password);
  } else {
    SignIn(Text(g_form.email), password);
  }
  WipeText(password);
}

}  // namespace

AccountForm& AccountFormBuffers() { return g_form; }

void OpenAccountScreen(LauncherState& state) {
  if (!state.account_request) return;
  state.account_request = false;
  ImGui::OpenPopup(kAccountPopup);
  state.account_delete_mode = false;
  ZeroPasswords();
  ResetAccountState();
  g_take_focus = true;
  // Keeps the first frame from counting as a switch of forms.
  g_last_sign_up_mode = state.sign_up_mode;
}

void DrawAccountScreen(LauncherState& state) {
  // sign_up_mode may still be set while somebody is signed in, so both are needed to choose the
  // tall popup: 640 units for sign-up, 400 otherwise.
  const bool sign_up_form = state.sign_up_mode && !IsSignedIn();
  if (!screen::BeginScreenPopup(kAccountPopup, 660, sign_up_form ? 640 : 400)) return;
  // Read once, so the whole frame is drawn from one state even if the request ends meanwhile.
  const RequestState request = AccountState();
  // Handled before either view is drawn. This path has to end the popup itself, as it returns
  // early.
  if (request == RequestState::Done) {
    FinishOperation(state);
    ImGui::EndPopup();
    return;
  }
  const bool busy = request == RequestState::Busy;
  ImGui::PushTextWrapPos(0);
  if (IsSignedIn()) {
    SignedInView(state, busy);
  } else {
    SignedOutForm(state, busy);
  }
  ImGui::PopTextWrapPos();
  ImGui::EndPopup();
}
