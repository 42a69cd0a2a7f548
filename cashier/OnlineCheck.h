#pragma once
// Whether the workstation has an internet connection: the system's reachability report when
// it gives one, else whether a non-loopback network interface is up with an address.
namespace tovan {

bool InternetConnected();

}  // namespace tovan
