// Reading a key file with read(2), never through stdio, whose buffers would keep copies of the key.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "../KeyFileInternal.h"
#include "../KeyLineInternal.h"
#include "../TerminalInternal.h"
#include "files/PhysicalFileLayer.h"
#include "strings/ByteNameConversion.h"

namespace {

// The settings a prompt changed, while it has echo off, for the interruption handler.
termios PromptSaved{};
std::atomic<bool> bPromptSilent{false};

int32 ReadLineStart(int Handle, uint8* Buffer, int32 Capacity) {
  return ReadKeyLineStart(Buffer, Capacity, [Handle](uint8* Destination, int32 Count) {
    ssize_t Read = 0;
    do {
      Read = read(Handle, Destination, static_cast<size_t>(Count));
    } while (Read < 0 && errno == EINTR);
    return static_cast<int32>(Read < 0 ? -1 : Read);
  });
}

// A key typed at the terminal: prompted on standard error, not echoed, the line break still shown.
int32 ReadFromTerminal(uint8* Buffer, int32 Capacity) {
  termios Saved{};
  if (tcgetattr(STDIN_FILENO, &Saved) != 0) {
    return -1;
  }
  termios Silent = Saved;
  Silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  Silent.c_lflag |= ECHONL;
  WriteErrorStream("Key: ", 5);
  PromptSaved = Saved;
  bPromptSilent.store(true);
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &Silent) != 0) {
    bPromptSilent.store(false);
    WriteErrorStream("\n", 1);
    return -1;
  }
  const int32 Read = ReadLineStart(STDIN_FILENO, Buffer, Capacity);
  bPromptSilent.store(false);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &Saved);
  return Read;
}

}  // namespace

void RestoreTerminalAfterPrompt() {
  if (bPromptSilent.load()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &PromptSaved);
  }
}

int32 ReadKeyFileStart(const TCHAR* Path, uint8* Buffer, int32 Capacity) {
  if (Path[0] == u'-' && Path[1] == 0) {
    return isatty(STDIN_FILENO) ? ReadFromTerminal(Buffer, Capacity)
                                : ReadLineStart(STDIN_FILENO, Buffer, Capacity);
  }
  const FByteNameBuffer SystemPath(FPhysicalFileLayer::MakeSystemPath(Path, false).Text());
  if (!SystemPath.IsExact()) {
    return -1;
  }
  int Handle = -1;
  do {
    Handle = open(SystemPath.Get(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (Handle < 0 && errno == EINTR);
  if (Handle < 0) {
    return -1;
  }
  const int32 Read = ReadLineStart(Handle, Buffer, Capacity);
  close(Handle);
  return Read;
}
