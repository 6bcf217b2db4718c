import { useId, useState, type MouseEvent } from "react";
import { invoke } from "../invoke";
import { useKeyReadRetry } from "../keyReadRetry";
import { Button } from "../ui/button";
import { icons } from "../ui/icons";
import { Input } from "../ui/input";
import { fieldLabelClasses, sectionIntroClasses } from "./fieldLabel";

const EyeIcon = icons.eye;
const EyeOffIcon = icons["eye-off"];
const LockIcon = icons.lock;

/** The Fal dashboard's page where a user makes a key. */
export const FAL_KEYS_PAGE = "https://fal.ai/dashboard/keys";

export type ApiKeysSectionProps = {
  falKeyDraft: string;
  onFalKeyChange: (text: string) => void;
  /** Why the stored key could not be read; the field then stays read-only. */
  falKeyReadError?: string | null;
};

export function ApiKeysSection({
  falKeyDraft,
  onFalKeyChange,
  falKeyReadError = null,
}: ApiKeysSectionProps) {
  const [keyShown, setKeyShown] = useState(false);
  const { retry, retrying } = useKeyReadRetry();
  const fieldId = useId();
  const readErrorId = useId();
  const ToggleIcon = keyShown ? EyeOffIcon : EyeIcon;

  function openKeysPage(event: MouseEvent) {
    event.preventDefault();
    invoke("plugin:opener|open_url", { url: FAL_KEYS_PAGE }).catch((error: unknown) =>
      console.error("[settings] could not open the Fal key page:", error),
    );
  }

  return (
    <div className="flex flex-col gap-6">
      <p className={sectionIntroClasses}>
        Your API keys are stored in your system keyring and each is sent only to its own service.
      </p>

      {/* Not offered yet: shown, but out of reach of the pointer and the keyboard. */}
      <div inert aria-disabled className="pointer-events-none flex flex-col gap-2 opacity-50">
        <div className="flex items-center gap-2">
          <span className={fieldLabelClasses}>Replicate API Key</span>
          <span className="flex items-center gap-1 rounded-sm bg-border px-1.5 py-0.5 text-[0.625rem] text-text-body">
            <LockIcon className="size-2.5" />
            Coming Soon
          </span>
        </div>
        <div className="relative">
          <Input
            type="password"
            aria-label="Replicate API Key"
            readOnly
            tabIndex={-1}
            value=""
            placeholder="r8_..."
            className="border-border pr-10"
          />
          <EyeIcon className="absolute top-1/2 right-3 size-4 -translate-y-1/2 text-text-muted" />
        </div>
        <p className="m-0 text-xs text-text-muted">Replicate integration is not yet available.</p>
      </div>

      <hr className="m-0 border-t border-border" />

      <div className="flex flex-col gap-2">
        <label htmlFor={fieldId} className={fieldLabelClasses}>
          fal.ai API Key
        </label>
        <div className="relative">
          <Input
            id={fieldId}
            type={keyShown ? "text" : "password"}
            value={falKeyDraft}
            onChange={(event) => onFalKeyChange(event.target.value)}
            readOnly={falKeyReadError !== null}
            aria-invalid={falKeyReadError !== null || undefined}
            aria-describedby={falKeyReadError !== null ? readErrorId : undefined}
            placeholder="fal_..."
            autoComplete="off"
            spellCheck={false}
            className="border-border pr-10 text-text-heading"
          />
          <button
            type="button"
            aria-label={keyShown ? "Hide key" : "Show key"}
            onClick={() => setKeyShown((shown) => !shown)}
            className="absolute top-1/2 right-2 flex size-7 -translate-y-1/2 items-center justify-center rounded-md text-text-muted transition-colors hover:text-white"
          >
            <ToggleIcon className="size-4" />
          </button>
        </div>
        {falKeyReadError !== null && (
          <div
            role="alert"
            className="flex items-center gap-3 rounded-md border border-red-500/30 bg-red-500/5 px-3 py-2"
          >
            <p id={readErrorId} className="m-0 min-w-0 flex-1 text-xs break-words text-red-300">
              The stored key could not be read: {falKeyReadError}
            </p>
            <Button size="xs" variant="outline" disabled={retrying} onClick={retry}>
              Try Again
            </Button>
          </div>
        )}
        <p className="m-0 text-xs text-text-muted">
          Get your key at{" "}
          <a
            href={FAL_KEYS_PAGE}
            onClick={openKeysPage}
            className="text-primary underline-offset-4 hover:underline"
          >
            fal.ai
          </a>
        </p>
      </div>
    </div>
  );
}
