import type { IconName } from "../ui/icons";

export type SettingsSectionKey = "api-keys" | "voices" | "output" | "display";

export type SettingsSection = {
  key: SettingsSectionKey;
  /** Also the page heading while the section is shown. */
  label: string;
  icon: IconName;
};

/** The settings page's sections, in the order of its sidebar. */
export const settingsSections: readonly SettingsSection[] = [
  { key: "api-keys", label: "API Keys", icon: "key" },
  { key: "voices", label: "Voice Library", icon: "music" },
  { key: "output", label: "Output", icon: "folder-open" },
  { key: "display", label: "Display", icon: "monitor" },
];
