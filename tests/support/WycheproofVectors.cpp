// Reads the tab-separated Wycheproof vector files.
#include "WycheproofVectors.h"

#include <fstream>
#include <sstream>

namespace {

// Splits at every tab and keeps empty fields: "a\t\tb" gives "a", "" and "b", and a line with no
// tab gives one field. On the last field Tab is npos, and substr clamps npos - Start to the rest
// of the line.
std::vector<std::string> SplitTabs(const std::string& Line) {
  std::vector<std::string> Fields;
  std::string::size_type Start = 0;
  while (true) {
    const std::string::size_type Tab = Line.find('\t', Start);
    Fields.push_back(Line.substr(Start, Tab - Start));
    if (Tab == std::string::npos) {
      return Fields;
    }
    Start = Tab + 1;
  }
}

// Accepts either letter case and returns -1 for any other character, which IsHex relies on.
int HexDigit(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  return -1;
}

// Requires an even length with every character a hex digit. An empty field passes, so an empty
// message or ciphertext column is allowed.
bool IsHex(const std::string& Text) {
  if (Text.size() % 2 != 0) {
    return false;
  }
  for (char C : Text) {
    if (HexDigit(C) < 0) {
      return false;
    }
  }
  return true;
}

// The test case id, or -1 when the field is not a plain decimal number.
int32 ParseTcId(const std::string& Text) {
  // Six digits at most keeps Value below 1000000, far inside int32. "007" gives 7, while "-1" and
  // "12a" give -1.
  if (Text.empty() || Text.size() > 6) {
    return -1;
  }
  int32 Value = 0;
  for (char C : Text) {
    if (C < '0' || C > '9') {
      return -1;
    }
    Value = Value * 10 + (C - '0');
  }
  return Value;
}

testing::AssertionResult ReadLines(const char* FileName, std::vector<std::string>& Lines) {
  // QUARNEL_TESTDATA_DIR is a macro expanding to a string literal; an empty one means the build
  // was not told where the vectors are.
  const std::string Folder = QUARNEL_TESTDATA_DIR;
  if (Folder.empty()) {
    return testing::AssertionFailure()
           << "test vectors not found: configure with -DQUARNEL_TESTDATA_DIR=<folder holding "
           << FileName << ">";
  }
  const std::string Path = Folder + "/" + FileName;
  std::ifstream File(Path);
  if (!File) {
    return testing::AssertionFailure()
           << "cannot read " << Path << " (set QUARNEL_TESTDATA_DIR to the vector folder)";
  }
  std::string Line;
  // Blank lines are dropped here, so the indexes below count only non-blank lines, and the header
  // is the first of them.
  while (std::getline(File, Line)) {
    if (!Line.empty()) {
      Lines.push_back(Line);
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult Malformed(const char* FileName, const std::string& Line) {
  return testing::AssertionFailure() << "malformed line in " << FileName << ": " << Line;
}

// Lowercase or uppercase hex without separators; an odd length or a non-digit is a test bug.
FBytes BytesFromHex(const std::string& Hex) {
  FBytes Bytes;
  // Each pair of characters makes one byte, high digit first: "0aFF" gives 0x0a then 0xff. Callers
  // run IsHex on the field before converting it.
  for (std::string::size_type Index = 0; Index + 1 < Hex.size(); Index += 2) {
    Bytes.push_back(static_cast<uint8>(HexDigit(Hex[Index]) * 16 + HexDigit(Hex[Index + 1])));
  }
  return Bytes;
}

}  // namespace

testing::AssertionResult LoadAesGcmVectors(std::vector<FAesGcmVector>& Vectors) {
  static constexpr const char* FileName = "aes256gcm_wycheproof.tsv";
  std::vector<std::string> Lines;
  if (testing::AssertionResult Read = ReadLines(FileName, Lines); !Read) {
    return Read;
  }
  // Columns: tcId key iv msg ct tag result comment, after one header line.
  for (std::size_t Index = 1; Index < Lines.size(); ++Index) {
    // Index starts at 1 to skip the header. Every field is checked before any is converted, so a
    // bad row fails the load, though Vectors already holds the rows before it.
    const std::vector<std::string> F = SplitTabs(Lines[Index]);
    if (F.size() != 8 || ParseTcId(F[0]) < 0 || !IsHex(F[1]) || !IsHex(F[2]) || !IsHex(F[3]) ||
        !IsHex(F[4]) || !IsHex(F[5]) || (F[6] != "valid" && F[6] != "invalid")) {
      return Malformed(FileName, Lines[Index]);
    }
    // The order follows FAesGcmVector's members; a result of "invalid" gives bValid false.
    Vectors.push_back({ParseTcId(F[0]), BytesFromHex(F[1]), BytesFromHex(F[2]), BytesFromHex(F[3]),
                       BytesFromHex(F[4]), BytesFromHex(F[5]), F[6] == "valid", F[7]});
  }
  // A file holding only its header fails too.
  if (Vectors.empty()) {
    return testing::AssertionFailure() << FileName << " holds no vectors";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult LoadRsaVectors(FRsaVectorKey& Key, std::vector<FRsaVector>& Vectors) {
  static constexpr const char* FileName = "rsa2048_pkcs1_wycheproof.tsv";
  std::vector<std::string> Lines;
  if (testing::AssertionResult Read = ReadLines(FileName, Lines); !Read) {
    return Read;
  }
  // Three key lines (name, hex), one header line, then: tcId ct msg result comment.
  bool bHeaderSeen = false;
  // Before the header, only rows naming n_le, e_le or d_le with a hex value are taken, and a
  // repeated name overwrites the earlier value. Any other row before "tcId" is malformed.
  for (const std::string& Line : Lines) {
    const std::vector<std::string> F = SplitTabs(Line);
    if (!bHeaderSeen) {
      if (F.size() == 2 && IsHex(F[1]) && (F[0] == "n_le" || F[0] == "e_le" || F[0] == "d_le")) {
        FBytes& Target = F[0] == "n_le"   ? Key.Modulus
                         : F[0] == "e_le" ? Key.PublicExponent
                                          : Key.PrivateExponent;
        Target = BytesFromHex(F[1]);
      } else if (!F.empty() && F[0] == "tcId") {
        bHeaderSeen = true;
      } else {
        return Malformed(FileName, Line);
      }
      continue;
    }
    // After the header, each row needs exactly five fields.
    if (F.size() != 5 || ParseTcId(F[0]) < 0 || !IsHex(F[1]) || !IsHex(F[2]) ||
        (F[3] != "valid" && F[3] != "invalid")) {
      return Malformed(FileName, Line);
    }
    Vectors.push_back(
        {ParseTcId(F[0]), BytesFromHex(F[1]), BytesFromHex(F[2]), F[3] == "valid", F[4]});
  }
  // Missing any of the three key numbers fails the load, and so does having no vectors, even when
  // every row parsed.
  if (Key.Modulus.empty() || Key.PublicExponent.empty() || Key.PrivateExponent.empty() ||
      Vectors.empty()) {
    return testing::AssertionFailure() << FileName << " lacks its key or its vectors";
  }
  return testing::AssertionSuccess();
}

// A linear search that returns the first match. The pointer stays valid only while Vectors is left
// unchanged.
const FAesGcmVector* FindAesGcmVector(const std::vector<FAesGcmVector>& Vectors, int32 TcId) {
  for (const FAesGcmVector& Vector : Vectors) {
    if (Vector.TcId == TcId) {
      return &Vector;
    }
  }
  return nullptr;
}

std::string DescribeVector(int32 TcId, const std::string& Comment) {
  std::ostringstream Text;
  Text << "tcId " << TcId << " (" << Comment << ")";
  return Text.str();
}
