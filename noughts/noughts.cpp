#include "noughts/noughts.hpp"
