// The program tarnplay: the chess interface starts it and talks to it on standard input and output.
#include <iostream>

#include "engine/front/front.h"

int main() { return tarn::runEngine(std::cin); }
