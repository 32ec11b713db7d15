// Under Wine, what only the host can make for a test: names that differ only in letter case in
// one folder, symbolic links, and shares (\\localhost\<share>) that Wine serves from its prefix.
// Each helper fails on Windows proper, where the test then skips and says why.
#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>

// Whether this runs under Wine, for rows that only Windows proper can show.
bool IsWine();

// The host's name of Path, its last name as given: never another letter case of it that Wine
// would find there. Empty elsewhere.
std::string HostName(const std::filesystem::path& Path);

// Starts the host's Program with Arguments; false elsewhere, or when it cannot start. Wine starts
// a host program as it starts any other, but hands back no process to wait for: the caller waits
// for what the program does (Eventually).
bool StartOnHost(const char* Program, std::initializer_list<std::string> Arguments);

// Renames From to To through the host, where To is one exact name even beside another letter case
// of it; waits until From is gone. False elsewhere, or when it did not happen.
bool MoveOnHost(const std::filesystem::path& From, const std::filesystem::path& To);

// \\localhost\<Name> for Folder while it lives, through the host link Wine finds shares by
// ($WINEPREFIX/dosdevices/unc/localhost/<Name>). IsServed() is false elsewhere.
class FWineShare {
 public:
  FWineShare(const std::filesystem::path& Folder, const std::string& Name);
  ~FWineShare();
  FWineShare(const FWineShare&) = delete;
  FWineShare& operator=(const FWineShare&) = delete;

  bool IsServed() const { return bServed; }
  // \\localhost\<Name>
  std::string Path() const { return "\\\\localhost\\" + Name; }

 private:
  std::string Name;
  std::string Link;
  bool bServed = false;
};

// Whether Done() comes true within ten seconds.
template <typename DoneFunction>
bool Eventually(DoneFunction&& Done) {
  for (int Tries = 0; Tries < 1000; ++Tries) {
    if (Done()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
