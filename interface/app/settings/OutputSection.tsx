import { useState } from "react";
import { DEFAULT_OUTPUT_DIRECTORY } from "../settingsStore";
import { Button } from "../ui/button";
import { icons } from "../ui/icons";
import { fieldLabelClasses, sectionIntroClasses } from "./fieldLabel";
import { chooseOutputFolder } from "./outputFolder";

const FolderIcon = icons["folder-open"];

export type OutputSectionProps = {
  folderDraft: string;
  onFolderChange: (path: string) => void;
};

export function OutputSection({ folderDraft, onFolderChange }: OutputSectionProps) {
  const [refusal, setRefusal] = useState<string | null>(null);

  async function browse() {
    let choice;
    try {
      choice = await chooseOutputFolder();
    } catch (error) {
      setRefusal(String(error));
      return;
    }
    if (choice.kind === "cancelled") return;
    if (choice.kind === "refused") {
      setRefusal(choice.message);
      return;
    }
    setRefusal(null);
    onFolderChange(choice.path);
  }

  return (
    <div className="flex flex-col gap-4">
      <p className={sectionIntroClasses}>
        Where generated images, videos, and audio will be saved on your device.
      </p>
      <div className="flex flex-col gap-2">
        <span className={fieldLabelClasses}>Directory Path</span>
        <div className="flex items-center gap-2">
          <div
            data-testid="output-directory"
            title={folderDraft || undefined}
            className="flex h-9 min-w-0 flex-1 items-center rounded-md border border-border px-3 font-mono text-xs"
          >
            {folderDraft ? (
              <span className="truncate text-text-heading">{folderDraft}</span>
            ) : (
              <span className="truncate text-text-muted">{DEFAULT_OUTPUT_DIRECTORY}</span>
            )}
          </div>
          <Button variant="outline" onClick={() => void browse()}>
            <FolderIcon />
            Browse
          </Button>
        </div>
        {refusal && (
          <p role="alert" className="m-0 text-xs text-red-400">
            {refusal}
          </p>
        )}
        <p className="m-0 text-xs text-text-muted">
          Click Browse to choose a folder. Leave empty for the default location.
        </p>
      </div>
    </div>
  );
}
