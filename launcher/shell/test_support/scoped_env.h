// Sets or removes a variable of the test process's environment for one
// scope and puts the old value back afterwards.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, std::optional<std::wstring> value) : name_(name) {
    DWORD need = GetEnvironmentVariableW(name, nullptr, 0);
    if (need > 0) {
      std::wstring old(need, L'\0');
      old.resize(GetEnvironmentVariableW(name, old.data(), need));
      old_ = old;
    }
    Put(value);
  }
  ~ScopedEnv() { Put(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Put(const std::optional<std::wstring>& value) {
    SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
  }
  std::wstring name_;
  std::optional<std::wstring> old_;
};
