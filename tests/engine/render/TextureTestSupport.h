#pragma once
// The texture helpers moved to the shared test support (tests/support/TextureTestSupport.h), where
// every suite reaches them; this name stays for tests that include it by its old path.

#include "../../support/TextureTestSupport.h"
