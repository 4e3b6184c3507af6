#pragma once

// The closed lists of values that usage events carry, each case with its word. The words are
// wire values read by the service and by whoever reads the collected data, so each is fixed as
// written here. Lists whose cases mirror a type of a later area (the engine, the screen quality,
// shares, held deletions, report statuses) are kept here too, so that every word is in one folder;
// the areas that own those types turn them into these.
// One header per part of the program; this one brings them all.

#include "core/Events/AppEventWords.hpp"
#include "core/Events/LibraryEventWords.hpp"
#include "core/Events/RecordingEventWords.hpp"
#include "core/Events/ServiceEventWords.hpp"
