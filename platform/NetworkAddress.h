#pragma once

#include <QString>

namespace tovan::platform {

// The first network adapter's hardware address as six upper-case hex bytes joined by "_"
// (00_1A_2B_3C_4D_5E); "mac not found" when no adapter has one.
QString FirstAdapterAddressText();

}  // namespace tovan::platform
