// The physical layer over a fresh temporary folder, for the layer's tests on every system.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "Utf8Text.h"
#include "files/PhysicalFileLayer.h"

class PhysicalFileLayerTest : public testing::Test {
 protected:
  FWideString At(const std::string& Name) const { return WideText((Temp / Name).string()); }

  FTempFolder Temp;
  FPhysicalFileLayer Physical;
  IPlatformFileLayer& Layer = Physical;
};
