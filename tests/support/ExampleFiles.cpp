// The demonstration files' texts and how they are encrypted.
#include "ExampleFiles.h"

#include "StorageFileFixtures.h"

std::vector<FExampleFile> MakeExampleFiles() {
  // The Quillhold key is these raw bytes and the Vornhold key is derived from them, so changing
  // ExampleKey changes both encrypted files.
  const std::string Key = BytesFromHex(ExampleKey);

  FQuillholdFixture Title;
  Title.Key = Key;
  Title.Iv = "quillhold-iv";
  Title.Plain =
      "Quillhold example\n"
      "=================\n"
      "\n"
      "This file belongs to a product as a whole, not to one of its users, so it is\n"
      "encrypted under the product's key alone. Decrypt it with -mode title and the\n"
      "demonstration key from examples/README.md.\n"
      "\n"
      "If you can read these lines, the header was understood, every byte of the\n"
      "payload was decrypted, and the authentication tag matched.\n";

  FVornholdFixture User;
  // Mixing in the user id gives a per-user key, which is why the Vornhold file needs both the
  // demonstration key and the user id to decrypt, as its own text explains.
  User.Key = MixUserId(Key, ExampleUserId);
  User.IvField = "vornhold-iv-tail";
  User.Plain =
      "Vornhold example\n"
      "================\n"
      "\n"
      "This file belongs to one user of a product. Its key is the product's key mixed\n"
      "with the user's id, so decrypting it needs both: the demonstration key and the\n"
      "user id ZGVtby11c2VyLTAx from examples/README.md. Another user id gives another\n"
      "key, and the file then fails authentication instead of decrypting to noise.\n";

  // The last field is bTitleMode: true for the Quillhold file, decrypted under the product key
  // alone, and false for the Vornhold file, decrypted with the user id.
  return {
      {"quillhold-example.qh", "quillhold-example.txt", MakeQuillholdFile(Title), Title.Plain,
       true},
      {"vornhold-example.vh", "vornhold-example.txt", MakeVornholdFile(User), User.Plain, false},
  };
}
