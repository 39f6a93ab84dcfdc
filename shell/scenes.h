// The scene flow after start-up: logo, menu, rounds, results. Called once by
// GameMain after the first black frame; returns when the run must end, and
// GameMain then takes the exit path.
#pragma once

void RunScenes();
