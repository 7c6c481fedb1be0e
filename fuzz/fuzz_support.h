#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// A private base folder for one fuzzing process (in memory where the system
// offers it); the settings and class stores point at it.
const QString &fuzz_base_dir();

// Empties DATA_DIR, so that files moved aside by one input do not pile up.
void clear_fuzz_data();

// Writes the input to `path` (folders created) and returns the path.
QString write_fuzz_input(const QString &path, const std::uint8_t *data, std::size_t size);
