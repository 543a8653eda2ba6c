// Opening the console's fixed device and settings paths ("/dev/GPIO",
// "/dev/batt", "/etc/pointercal", ...) so that nothing found there can hold
// the program: a FIFO without a writer blocks an ordinary open for ever, and a
// device driver may wait in its own. The open never blocks, and what opened
// must be of the kind the path stands for.
#pragma once

// What a fixed path is expected to be. A device path also takes a regular
// file: that is what stands for the device where there is none (the host's
// device root), and a file reads to its end without waiting.
enum class FixedPathKind {
    character_device, // "/dev/GPIO", "/dev/batt", "/dev/touchscreen/wm97xx"
    block_device,     // "/dev/hda"
    regular_file,     // "/etc/pointercal", "/etc/open2x", the host's stand-ins
};

// Opens `path` with open(2)'s flags without blocking in the open; -1 with
// errno set when it cannot be opened, or ENODEV when it is not of the kind.
// Without O_NONBLOCK in flags the descriptor then reads blocking, as the
// device's driver expects.
int sys_open_fixed_file(char const* path, FixedPathKind kind, int flags);

// The same for a console path, opened where the platform keeps it
// (platform_ops().device_path); ENOENT when the device does not exist here.
int sys_open_console_path(char const* console_path, FixedPathKind kind, int flags);
