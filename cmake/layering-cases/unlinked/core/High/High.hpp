#pragma once
#include "core/Low/Low.hpp"
