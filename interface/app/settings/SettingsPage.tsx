import { Link } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useVoiceLibraryStore } from "../../gallery/voiceLibraryStore";
import { mergeClassNames } from "../mergeClassNames";
import { useSettingsStore } from "../settingsStore";
import { Button } from "../ui/button";
import { Icon, icons } from "../ui/icons";
import { ApiKeysSection } from "./ApiKeysSection";
import { DisplaySection } from "./DisplaySection";
import { useFalKeyDraft } from "./falKeyDraft";
import { OutputSection } from "./OutputSection";
import { settingsSections, type SettingsSectionKey } from "./settingsSections";
import { useSaveSettings } from "./useSaveSettings";
import { VoiceLibrarySection } from "./VoiceLibrarySection";

const ArrowLeftIcon = icons["arrow-left"];
const CheckIcon = icons.check;
const SaveIcon = icons.save;

/**
 * The settings, one section at a time. The Fal key and the output folder are
 * drafts until "Save Settings"; the voices and the interface scale change at
 * once. Every visit starts afresh.
 */
export function SettingsPage() {
  const [section, setSection] = useState<SettingsSectionKey>("api-keys");
  const falKey = useFalKeyDraft();
  const [folderDraft, setFolderDraft] = useState(() => useSettingsStore.getState().outputDirectory);
  const { save, confirming, keyError } = useSaveSettings(falKey.markSaved);
  const refreshVoices = useVoiceLibraryStore((s) => s.refresh);

  useEffect(() => {
    void refreshVoices();
  }, [refreshVoices]);

  const shown = settingsSections.find((s) => s.key === section) ?? settingsSections[0]!;

  return (
    <div className="flex h-full w-full overflow-hidden bg-background">
      <aside className="flex w-52 shrink-0 flex-col gap-1 border-r border-border bg-[#0e0e10] p-3">
        <Link
          to="/canvas"
          className="flex items-center gap-2 rounded-md px-2.5 py-1.5 text-sm text-text-body no-underline transition-colors hover:bg-white/5 hover:text-white"
        >
          <ArrowLeftIcon className="size-4" />
          Back
        </Link>
        <span className="mt-4 mb-1 px-2.5 text-[0.625rem] font-medium tracking-wider text-text-muted uppercase">
          Settings
        </span>
        <nav aria-label="Settings sections" className="flex flex-col gap-0.5">
          {settingsSections.map((entry) => (
            <button
              key={entry.key}
              type="button"
              aria-current={entry.key === section ? "page" : undefined}
              onClick={() => setSection(entry.key)}
              className={mergeClassNames(
                "flex items-center gap-2.5 rounded-md px-2.5 py-1.5 text-left text-sm transition-colors",
                entry.key === section
                  ? "bg-white/5 text-text-heading"
                  : "text-text-body hover:bg-white/5 hover:text-white",
              )}
            >
              <Icon name={entry.icon} className="size-4" />
              {entry.label}
            </button>
          ))}
        </nav>
        <div className="flex-1" />
        {keyError && (
          <p role="alert" className="m-0 mb-2 px-1 text-xs break-words text-red-400">
            The Fal key was not saved: {keyError}
          </p>
        )}
        <Button
          onClick={() => void save({ falKey: falKey.keyToSave(), outputDirectory: folderDraft })}
          className={mergeClassNames(
            "w-full",
            confirming && "bg-emerald-600 shadow-none hover:bg-emerald-600",
          )}
        >
          {confirming ? <CheckIcon /> : <SaveIcon />}
          {confirming ? "Saved" : "Save Settings"}
        </Button>
      </aside>

      <main className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-12 shrink-0 items-center border-b border-border px-6">
          <h1 className="m-0 text-sm font-semibold text-text-heading">{shown.label}</h1>
        </header>
        <div className="custom-scrollbar min-h-0 flex-1 overflow-y-auto">
          <div className="max-w-xl p-6">
            {section === "api-keys" && (
              <ApiKeysSection
                falKeyDraft={falKey.draft}
                onFalKeyChange={falKey.edit}
                falKeyReadError={falKey.readError}
              />
            )}
            {section === "voices" && <VoiceLibrarySection />}
            {section === "output" && (
              <OutputSection folderDraft={folderDraft} onFolderChange={setFolderDraft} />
            )}
            {section === "display" && <DisplaySection />}
          </div>
        </div>
      </main>
    </div>
  );
}
