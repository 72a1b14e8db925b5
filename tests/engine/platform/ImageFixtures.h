#pragma once
// The image fixtures moved to the shared test support (tests/support/ImageFixtures.h), where every
// suite reaches them; this name stays for tests that include it by its old path.

#include "../../support/ImageFixtures.h"
