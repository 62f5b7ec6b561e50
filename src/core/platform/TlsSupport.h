#pragma once
// Whether secure connections can be made: the HTTP library was built with
// TLS and the TLS library initialises. The desktop program asks at start-up
// (up to three tries) and switches secure sites off when it cannot.

namespace skimbolt {

// True when TLS is usable; never throws.
bool LoadTlsSupport() noexcept;

}  // namespace skimbolt
