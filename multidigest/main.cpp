/*
 * Measures the terminal and checks standard output before the report runs; EndProgram then exits
 * with the report's status.
 */
#include <string>
#include <vector>

#include "multidigest/con_utils.h"
#include "multidigest/report.h"

int main(int argc, char** argv) {
    con_utils::MeasureConsoleWidth();
    con_utils::StartupSection();
    con_utils::CRT2CON();
    con_utils::EndProgram(multidigest::RunReport(std::vector<std::string>(argv + 1, argv + argc),
                                                 con_utils::StandardOutput()));
}
