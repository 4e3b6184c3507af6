#pragma once

// The kind of a synced object belongs to the service's object store; the record store names it too.
#include "core/Service/SyncObjectKind.hpp"
