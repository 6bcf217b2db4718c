import { mergeClassNames } from "../mergeClassNames";
import { useSettingsStore } from "../settingsStore";
import { uiScaleOptions } from "../uiScale";
import { fieldLabelClasses, sectionIntroClasses } from "./fieldLabel";

/** The interface scale, applied at once. */
export function DisplaySection() {
  const uiScale = useSettingsStore((s) => s.uiScale);
  const setUiScale = useSettingsStore((s) => s.setUiScale);
  return (
    <div className="flex flex-col gap-4">
      <p className={sectionIntroClasses}>
        Adjust the interface scale to make everything larger or smaller.
      </p>
      <div className="flex flex-col gap-2">
        <span className={fieldLabelClasses}>UI Scale</span>
        <div className="flex flex-wrap gap-2">
          {uiScaleOptions.map((option) => (
            <button
              key={option.value}
              type="button"
              aria-pressed={option.value === uiScale}
              onClick={() => setUiScale(option.value)}
              className={mergeClassNames(
                "h-8 rounded-md border px-3 text-sm transition-colors",
                option.value === uiScale
                  ? "border-primary text-text-heading"
                  : "border-border text-text-body hover:border-border-hover hover:text-white",
              )}
            >
              {option.label}
            </button>
          ))}
        </div>
        <p className="m-0 text-xs text-text-muted">Changes apply immediately. Default is 100%.</p>
      </div>
    </div>
  );
}
