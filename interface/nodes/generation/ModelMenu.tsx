import { memo, useState } from "react";
import { Button } from "../../app/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../app/ui/dropdown-menu";
import { icons } from "../../app/ui/icons";
import { FalModelBrowserDialog } from "../../models/browser/FalModelBrowserDialog";
import { falBrowseConfig, type FalNodeType } from "../../models/browser/falBrowseConfig";
import { ModelIcon } from "../../models/ModelIcon";
import type { ModelPreset } from "../../models/modelConfig";
import type { ModelRef } from "../../models/modelRef";
import { formatModelString } from "../../models/modelString";
import { stopPointerDown } from "./stopPointerDown";

export type ModelMenuProps = {
  model: ModelRef;
  /** The preset label, else the model's own label. */
  label: string;
  /** Whether the model is one of the presets. */
  isPreset: boolean;
  presets: readonly ModelPreset[];
  browseType: FalNodeType;
  disabled: boolean;
  /** Called with a model string. */
  onChange: (value: string) => void;
};

/** The node's model: the kind's presets, and the Fal model browser. */
function ModelMenuComponent({
  model,
  label,
  isPreset,
  presets,
  browseType,
  disabled,
  onChange,
}: ModelMenuProps) {
  const [browsing, setBrowsing] = useState(false);
  const current = formatModelString(model);
  const Chevron = icons["chevron-down"];
  const Package = icons.package;
  return (
    <>
      <DropdownMenu>
        <DropdownMenuTrigger>
          <Button
            variant="ghost"
            size="xs"
            disabled={disabled}
            data-testid="model-menu"
            className="min-w-0 gap-1.5 px-1.5 text-zinc-400"
            onPointerDown={stopPointerDown}
          >
            <ModelIcon model={model} className="size-3.5" />
            <span className="max-w-20 truncate">{label}</span>
            <Chevron className="size-3 text-zinc-500" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start" className="w-64" onPointerDown={stopPointerDown}>
          <DropdownMenuLabel>Model</DropdownMenuLabel>
          <DropdownMenuRadioGroup value={current} onValueChange={onChange}>
            {!isPreset && (
              <>
                <DropdownMenuRadioItem value={current}>
                  <ModelIcon model={model} className="size-3.5" />
                  <span className="truncate">{label}</span>
                </DropdownMenuRadioItem>
                <DropdownMenuSeparator />
              </>
            )}
            {presets.map((preset) => {
              const value = formatModelString(preset.model);
              return (
                <DropdownMenuRadioItem key={value} value={value}>
                  <ModelIcon model={preset.model} className="size-3.5" />
                  <span className="truncate">{preset.label}</span>
                </DropdownMenuRadioItem>
              );
            })}
          </DropdownMenuRadioGroup>
          <DropdownMenuSeparator />
          <DropdownMenuItem onSelect={() => setBrowsing(true)}>
            <Package />
            {falBrowseConfig[browseType].buttonLabel}
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      {browsing && (
        <FalModelBrowserDialog
          open
          onOpenChange={setBrowsing}
          nodeType={browseType}
          onSelect={(picked) => onChange(formatModelString(picked))}
        />
      )}
    </>
  );
}

export const ModelMenu = memo(ModelMenuComponent);
