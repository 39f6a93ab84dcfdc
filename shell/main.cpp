/*
 * Entry point: hands GameMain empty arguments and returns its exit code.
 */
#include "shell/game.h"

int main() { return GameMain(nullptr, nullptr, "", 0); }
