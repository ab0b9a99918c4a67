/*
 * Program entry: passes the arguments to RunProgram and returns its exit code.
 */
#include "ui/shell/StartUp.h"

int main(int argc, char** argv) {
    return tavrio::RunProgram(argc, argv);
}
