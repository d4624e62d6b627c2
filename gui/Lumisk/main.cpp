#include <filesystem>
#include <iostream>
#include <memory>

#include "dialog_application.h"
#include "lumisk_cli.h"
#include "lumisk_dlg.h"

int main(int argc, char** argv) {
  if (argc <= 1) {
    return sysid::gui::RunDialogApplication(argc, argv, "Lumisk", [] {
      return std::make_unique<sysid::lumisk::LumiskDlg>(std::filesystem::current_path());
    });
  }
  return sysid::lumisk::RunLumisk({argv + 1, argv + argc}, std::filesystem::current_path(), std::cout,
                          std::cerr);
}
