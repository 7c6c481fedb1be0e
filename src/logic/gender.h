#pragma once

#include "logic/file_manager.h"

// Boy, girl or neither, the way the whole program reads the stored gender:
// only its first letter counts, whatever the case and after leading blanks
// ("m…" boy, "w…" girl), so "Mädchen" reads as a boy. Anything else, or no
// entry, is neither.
enum class GenderKind { Boy, Girl, Other };

GenderKind gender_kind(const Student &student);
