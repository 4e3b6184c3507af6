#pragma once
#include "core/First/First.hpp"
