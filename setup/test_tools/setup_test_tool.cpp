// A test tool that works the installer's dialogs as a user would and reads
// its shortcuts back.
//   setup_test_tool wait TEXT SECONDS   waits for a "Galvoran" dialog showing TEXT
//                                   and prints its texts (0), or 1 on time-out
//   setup_test_tool click ID            clicks the button of that id (0), or 1
//   setup_test_tool close               posts WM_CLOSE to the dialog (0), or 1
//   setup_test_tool pick PATH SECONDS   waits for the folder picker, types PATH in
//                                   it and presses its OK button (0), or 1
//   setup_test_tool list                prints every visible top-level window
//                                   and the texts of its children
//   setup_test_tool make-link PATH TARGET   makes a shortcut to TARGET (0)
//   setup_test_tool link PATH           prints a shortcut's target, working
//                                   folder and description, a line each
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring TextOf(HWND w) {
  wchar_t buf[4096] = {};
  SendMessageW(w, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf));
  return buf;
}

struct Found {
  HWND dialog = nullptr;
  const wchar_t* want = nullptr;
  std::wstring all;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM p) {
  auto* f = reinterpret_cast<Found*>(p);
  if (!IsWindowVisible(child)) return TRUE;
  const std::wstring t = TextOf(child);
  if (!t.empty()) f->all += L"[" + std::to_wstring(GetDlgCtrlID(child)) + L"] " + t + L"\n";
  return TRUE;
}

// Top-level "#32770" windows titled "Galvoran" whose texts hold `want`.
BOOL CALLBACK FindDialog(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<Found*>(p);
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w) || TextOf(w) != L"Galvoran") return TRUE;
  Found mine;
  EnumChildWindows(w, CollectChild, reinterpret_cast<LPARAM>(&mine));
  if (!f->want || mine.all.find(f->want) != std::wstring::npos) {
    f->dialog = w;
    f->all = mine.all;
    return FALSE;
  }
  return TRUE;
}

HWND FindGalvoranDialog(const wchar_t* want, std::wstring* texts) {
  Found f;
  f.want = want;
  EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&f));
  if (texts) *texts = f.all;
  return f.dialog;
}

BOOL CALLBACK FindButton(HWND child, LPARAM p) {
  auto* pair = reinterpret_cast<std::pair<int, HWND>*>(p);
  if (GetDlgCtrlID(child) == pair->first && IsWindowVisible(child)) {
    pair->second = child;
    return FALSE;
  }
  return TRUE;
}

// The folder picker: a visible top-level dialog holding an edit box 1152.
BOOL CALLBACK FindPicker(HWND w, LPARAM p) {
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w)) return TRUE;
  std::pair<int, HWND> edit{1152, nullptr};
  EnumChildWindows(w, FindButton, reinterpret_cast<LPARAM>(&edit));
  if (!edit.second) return TRUE;
  *reinterpret_cast<HWND*>(p) = w;
  return FALSE;
}

BOOL CALLBACK ListWindow(HWND w, LPARAM) {
  if (!IsWindowVisible(w)) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  Found f;
  EnumChildWindows(w, CollectChild, reinterpret_cast<LPARAM>(&f));
  wprintf(L"window %ls \"%ls\"\n%ls", cls, TextOf(w).c_str(), f.all.c_str());
  return TRUE;
}

IShellLinkW* NewShellLink() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return nullptr;
  }
  return link;
}

int PrintLink(const wchar_t* path) {
  IShellLinkW* link = NewShellLink();
  if (!link) return 1;
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
      FAILED(file->Load(path, STGM_READ))) {
    return 1;
  }
  wchar_t buf[MAX_PATH] = {};
  link->GetPath(buf, MAX_PATH, nullptr, 0);
  wprintf(L"%ls\n", buf);
  link->GetWorkingDirectory(buf, MAX_PATH);
  wprintf(L"%ls\n", buf);
  link->GetDescription(buf, MAX_PATH);
  wprintf(L"%ls\n", buf);
  file->Release();
  link->Release();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring verb = argv[1];
  if (verb == L"wait" && argc > 3) {
    const ULONGLONG limit = static_cast<ULONGLONG>(_wtoi(argv[3])) * 1000, start = GetTickCount64();
    while (GetTickCount64() - start < limit) {
      std::wstring texts;
      if (FindGalvoranDialog(argv[2], &texts)) {
        // The texts may still be filling in: a short settle, then read again.
        Sleep(200);
        FindGalvoranDialog(argv[2], &texts);
        wprintf(L"%ls", texts.c_str());
        return 0;
      }
      Sleep(100);
    }
    return 1;
  }
  if (verb == L"click" && argc > 2) {
    HWND d = FindGalvoranDialog(nullptr, nullptr);
    if (!d) return 1;
    std::pair<int, HWND> b{_wtoi(argv[2]), nullptr};
    EnumChildWindows(d, FindButton, reinterpret_cast<LPARAM>(&b));
    if (!b.second) return 1;
    PostMessageW(b.second, BM_CLICK, 0, 0);
    return 0;
  }
  if (verb == L"close") {
    HWND d = FindGalvoranDialog(nullptr, nullptr);
    return d && PostMessageW(d, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (verb == L"pick" && argc > 3) {
    const ULONGLONG limit = static_cast<ULONGLONG>(_wtoi(argv[3])) * 1000, start = GetTickCount64();
    while (GetTickCount64() - start < limit) {
      HWND picker = nullptr;
      EnumWindows(FindPicker, reinterpret_cast<LPARAM>(&picker));
      if (picker) {
        Sleep(300);
        SetDlgItemTextW(picker, 1152, argv[2]);
        PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(picker, IDOK)));
        return 0;
      }
      Sleep(100);
    }
    return 1;
  }
  if (verb == L"list") {
    EnumWindows(ListWindow, 0);
    return 0;
  }
  if (verb == L"make-link" && argc > 3) {
    IShellLinkW* link = NewShellLink();
    if (!link) return 1;
    IPersistFile* file = nullptr;
    const bool ok = SUCCEEDED(link->SetPath(argv[3])) &&
                    SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                    SUCCEEDED(file->Save(argv[2], TRUE));
    if (file) file->Release();
    link->Release();
    return ok ? 0 : 1;
  }
  if (verb == L"link" && argc > 2) return PrintLink(argv[2]);
  return 2;
}
