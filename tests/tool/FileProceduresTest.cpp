// The per-file procedures under failing reads, writes and renames, through a test file layer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "FaultyFileLayer.h"
#include "FileContents.h"
#include "StorageFileFixtures.h"
#include "StorageFileTool.h"
#include "TempFolder.h"
#include "Utf8Text.h"

namespace {

// The key as 64 hex characters. Both the fixture and the tool read it from here, so both sides use
// the same bytes.
const std::string KeyText = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

// BytesFromHex gives a std::string here, and its bytes are copied into a fresh FSecretBytes on
// each call.
FSecretBytes KeyBytes() {
  const std::string Key = BytesFromHex(KeyText);
  return FSecretBytes(reinterpret_cast<const uint8*>(Key.data()), static_cast<int32>(Key.size()));
}

// Refuses every replacing rename, as a full or read-only folder would at the last step.
class FNoReplaceFileLayer : public FFaultyFileLayer {
 public:
  using FFaultyFileLayer::FFaultyFileLayer;
  // Fails every replace without touching the folder, so the tool gets all the way to its last step
  // before it fails. The inherited read and write plans still apply.
  bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    return false;
  }
};

// Replaces no file while a file it opened for reading is still open, as Windows replaces no open
// file, so that the rule shows on every system.
class FNoReplaceWhileReadingFileLayer : public FFaultyFileLayer {
 public:
  using FFaultyFileLayer::FFaultyFileLayer;
  // Each successful open for reading is wrapped in a counting file; a null result stays null and
  // counts nothing.
  std::unique_ptr<IOpenFile> OpenForRead(const TCHAR* Path, bool bAllowWrite) override {
    return Counted(FFaultyFileLayer::OpenForRead(Path, bAllowWrite));
  }
  std::unique_ptr<IOpenFile> OpenForReadUnbuffered(const TCHAR* Path, bool bAllowWrite) override {
    return Counted(FFaultyFileLayer::OpenForReadUnbuffered(Path, bAllowWrite));
  }
  std::unique_ptr<IOpenFile> OpenForReadAt(IOpenFolder& Folder, const TCHAR* Name) override {
    return Counted(FFaultyFileLayer::OpenForReadAt(Folder, Name));
  }
  // While any counted reader is alive the replace fails, as it would on Windows, so an in-place
  // run passes only if the tool drops its input first.
  bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    return OpenReaders == 0 && FFaultyFileLayer::ReplaceFileAt(Folder, Destination, Source);
  }

 private:
  // Raises the shared count when created and lowers it when destroyed, so the count follows the
  // read handles that are alive. Forwarding leaves every read unchanged.
  class FCountedFile : public FForwardingOpenFile {
   public:
    FCountedFile(std::unique_ptr<IOpenFile> Inner, std::atomic<int32>& InOpen)
        : FForwardingOpenFile(std::move(Inner)), Open(InOpen) {
      ++Open;
    }
    ~FCountedFile() override { --Open; }

   private:
    std::atomic<int32>& Open;
  };

  std::unique_ptr<IOpenFile> Counted(std::unique_ptr<IOpenFile> Opened) {
    return Opened ? std::make_unique<FCountedFile>(std::move(Opened), OpenReaders) : nullptr;
  }

  // Each FCountedFile refers to this counter, so the layer must outlive every file it opened. The
  // counter is atomic, so opens and closes may happen on any thread.
  std::atomic<int32> OpenReaders{0};
};

}  // namespace

TEST(StorageFileToolTest, FailureAfterTheOutputWasStartedKeepsTheOldOutput) {
  // Each case fails exactly one step. The rename cases set both read and write positions to 0 and
  // expect the rename's message, so a 0 leaves reads and writes alone.
  struct FCase {
    const char* Name;
    bool bEncrypt;
    int32 FailReadAt;
    int32 FailWriteAt;
    bool bFailRename;
    std::string Expected;
  };
  const std::string FileWriter =
      "Error: could not create file writer (NOTE: you may need to delete existing file).\n";
  const FCase Cases[] = {
      {"decrypt, read", false, 4, 0, false, "Error: error while reading and decrypting file.\n"},
      {"decrypt, write", false, 0, 2, false, "Error: error while writing file.\n"},
      {"decrypt, rename", false, 0, 0, true, FileWriter},
      {"encrypt, read", true, 3, 0, false, "Error: error while reading file.\n"},
      {"encrypt, write", true, 0, 2, false, "Error: error while writing and encrypting file.\n"},
      {"encrypt, rename", true, 0, 0, true, FileWriter},
  };
  // More than the async stages' rings hold, so the payload moves in several reads and writes.
  const std::string Plain = PatternText(5 << 20);
  // The encrypted input is built once by the fixture, not by the tool, and serves every decrypt
  // case.
  FQuillholdFixture Fixture;
  Fixture.Key = BytesFromHex(KeyText);
  Fixture.Plain = Plain;
  const std::string Encrypted = MakeQuillholdFile(Fixture);

  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FTempFolder Temp;
    WriteFileText(Temp / "in.bin", C.bEncrypt ? Plain : Encrypted);
    // out.bin already holds text, so each case can check that the failed run left it as it was.
    WriteFileText(Temp / "out.bin", "the earlier output");
    const FWideString Input = WideText((Temp / "in.bin").string());
    const FWideString Output = WideText((Temp / "out.bin").string());

    // Both layers are built over the current top on each pass, but only the chosen one is
    // installed, and only for the tool's run.
    FNoReplaceFileLayer Refusing(GetTopFileLayer());
    FFaultyFileLayer Faulty(GetTopFileLayer());
    FFaultyFileLayer& Layer = C.bFailRename ? Refusing : Faulty;
    Layer.Plan.FailReadAt = C.FailReadAt;
    Layer.Plan.FailWriteAt = C.FailWriteAt;
    bool bSucceeded = true;
    // The tool prints its error to stdout, which is captured here and compared with the case's
    // message.
    testing::internal::CaptureStdout();
    {
      FScopedTopFileLayer Installed(Layer);
      FStorageFileTool Tool;
      bSucceeded = C.bEncrypt ? Tool.EncryptQuillholdFile(Input, Output, KeyBytes())
                              : Tool.DecryptQuillholdFile(Input, Output, KeyBytes());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), C.Expected);
    EXPECT_FALSE(bSucceeded);
    EXPECT_EQ(ReadFileText(Temp / "out.bin"), "the earlier output");
    // Only in.bin and out.bin may remain; a third entry would be the tool's temporary output left
    // behind.
    int32 Files = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Temp.Path())) {
      (void)Entry;
      ++Files;
    }
    EXPECT_EQ(Files, 2) << "the temporary file is gone";
  }
}

// The finished encryption is on disk before it takes the output's place; a decryption is not
// asked to wait for the disk.
TEST(StorageFileToolTest, EncryptionFlushesItsOutputToDisk) {
  FTempFolder Temp;
  WriteFileText(Temp / "plain.bin", PatternText(3 * 65536));
  const FWideString Plain = WideText((Temp / "plain.bin").string());
  const FWideString Encrypted = WideText((Temp / "out.qh").string());
  // No faults are planned for this layer; it is used only for its count of flushes to disk.
  FFaultyFileLayer Counting(GetTopFileLayer());
  testing::internal::CaptureStdout();
  {
    FScopedTopFileLayer Installed(Counting);
    FStorageFileTool Tool;
    EXPECT_TRUE(Tool.EncryptQuillholdFile(Plain, Encrypted, KeyBytes()));
    EXPECT_GE(Counting.Plan.FlushesToDisk, 1);
    const int32 Flushes = Counting.Plan.FlushesToDisk;
    EXPECT_TRUE(
        Tool.DecryptQuillholdFile(Encrypted, WideText((Temp / "back.bin").string()), KeyBytes()));
    // The count is unchanged after decryption, so decryption added no flush.
    EXPECT_EQ(Counting.Plan.FlushesToDisk, Flushes);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ReadFileText(Temp / "back.bin"), PatternText(3 * 65536));
}

// In place, the output replaces its own input, which it may do only once the input is closed.
TEST(StorageFileToolTest, InPlaceOutputReplacesItsInputOnceClosed) {
  const std::string Plain = PatternText(3 * 65536);
  FQuillholdFixture Fixture;
  Fixture.Key = BytesFromHex(KeyText);
  Fixture.Plain = Plain;
  for (const bool bEncrypt : {false, true}) {
    SCOPED_TRACE(bEncrypt ? "encrypt" : "decrypt");
    FTempFolder Temp;
    WriteFileText(Temp / "file.bin", bEncrypt ? Plain : MakeQuillholdFile(Fixture));
    const FWideString File = WideText((Temp / "file.bin").string());
    // With this layer installed, the in-place run succeeds only if the tool closed its input
    // before replacing it.
    FNoReplaceWhileReadingFileLayer Layer(GetTopFileLayer());
    bool bSucceeded = false;
    testing::internal::CaptureStdout();
    {
      FScopedTopFileLayer Installed(Layer);
      FStorageFileTool Tool;
      bSucceeded = bEncrypt ? Tool.EncryptQuillholdFile(File, File, KeyBytes())
                            : Tool.DecryptQuillholdFile(File, File, KeyBytes());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(bSucceeded);
    const std::string Written = ReadFileText(Temp / "file.bin");
    std::string Opened = Written;
    // After an encryption the file must open with the fixture's key back to Plain. After a
    // decryption Opened is the written text itself and is compared directly.
    EXPECT_TRUE(!bEncrypt || OpenQuillholdFile(Fixture.Key, Written, Opened));
    EXPECT_TRUE(Opened == Plain);
    // Exactly one entry must remain, the replaced file, with no temporary output left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Temp.Path()),
                            std::filesystem::directory_iterator()),
              1);
  }
}
