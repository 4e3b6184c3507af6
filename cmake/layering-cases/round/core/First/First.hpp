#pragma once
#include "core/Second/Second.hpp"
