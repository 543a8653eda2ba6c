// The console part's own operations: the real devices, shell commands, menu
// program and drive of the console the program is shipped to. Back-end code
// only.
#pragma once

#include <cstddef>
#include <cstdint>

void console_command(char const* command);
int console_exec_menu(char const* path, char const* argv0);
bool console_device_path(char const* console_path, char* out, size_t capacity);
bool console_drive_identity(uint8_t* block);
int console_gpio_open();
long console_gpio_read(int handle, void* buffer, size_t n);
void console_gpio_close(int handle);
