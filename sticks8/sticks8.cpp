#include "sticks8/sticks8.hpp"
