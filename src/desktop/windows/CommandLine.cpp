/*
 * Supplies the part of the command line help that holds for Windows: where files are written, what
 * survives when the game is ended, and the exit statuses.
 */
#include "CommandLine.h"

namespace CommandLine {

// The text repeats facts that other code decides, such as the 20 replays kept and the exit
// statuses, so a change there has to be made here by hand. Status 130 for Ctrl+C and 0 for a
// closed console match Shutdown::exitStatus().
std::string systemHelpText() {
    // Adjacent literals join into one string, so each line carries its own newline. %APPDATA% is
    // printed as it stands, not expanded, and every backslash of a path is doubled for the
    // compiler.
    return "--export-video videos writes into Quillmarsh in your Videos folder, named\n"
           "after the replay. F12 saves the picture as a PNG in Quillmarsh in your\n"
           "Pictures folder, named after the date and time.\n"
           "\n"
           "When the game is ended: closing the window, a logout or shutdown, a closed\n"
           "console and Ctrl+C all save the session's replay whole and count its runs in\n"
           "the records. While a session plays, its recording is also written down as it\n"
           "goes, one chunk a second: after a kill, a crash or a power cut, the next start\n"
           "of the game keeps the run up to its last whole chunk as a replay marked\n"
           "interrupted, and counts it.\n"
           "\n"
           "Files:\n"
           "  %APPDATA%\\Quillmarsh\\settings.ini\n"
           "      the settings: fullscreen, window_width, window_height, music_volume,\n"
           "      effects_volume, screen_shake, flashing, game_speed; the file explains each\n"
           "  %APPDATA%\\Quillmarsh\\replays\\\n"
           "      every session recorded: the newest 20 kept, and every replay that holds a\n"
           "      record or a victory; NAME.qmreplay.recording beside a session's replay while\n"
           "      it plays\n"
           "  %APPDATA%\\Quillmarsh\\records\n"
           "      your records at each game speed, and the replays that hold them\n"
           "  %APPDATA%\\Quillmarsh\\replay-facts\n"
           "      what each kept replay holds, for --list-replays: written as a replay is saved\n"
           "\n"
           "Exit status: 0 done (also after a logout, a shutdown or a closed console); 1 a\n"
           "replay that desynchronised, or a video not written; 2 a usage error or an\n"
           "unreadable replay (or no replay for best or last, no pass of it between --from\n"
           "and --to, or no kept run that reached the --practice stage); 130 stopped with\n"
           "Ctrl+C.\n"
           "See README.txt beside quillmarsh.exe.\n";
}

}  // namespace CommandLine
