#include "sticks16/sticks16.hpp"
