// Names modules only as text: nothing here refers to the files that register them.
#include <gtest/gtest.h>

#include "modules/ModuleRegistry.h"

TEST(StaticRegistrationTest, ModulesOfUnreferencedFilesLoadByName) {
  const char16_t* const Names[] = {u"Core", u"Sockets", u"Json", u"PosixShim",
                                   u"RegistrationProbe"};
  for (const char16_t* const& Name : Names) {
    SCOPED_TRACE(testing::Message() << "row " << (&Name - Names));
    EXPECT_NE(FModuleRegistry::Get().LoadModule(Name), nullptr);
  }
}
