import { Button } from "../../app/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from "../../app/ui/dropdown-menu";
import { icons } from "../../app/ui/icons";
import type { ModelParameter, ParameterOptionValue } from "../../models/modelConfig";
import { enumButtonLabel, enumOptionFor } from "./parameterValues";

const ChevronIcon = icons["chevron-down"];

export type EnumParamControlProps = {
  param: ModelParameter;
  /** The shown value as text. */
  value: string;
  disabled: boolean;
  /** Called with the chosen option's own value (a number stays a number). */
  onChange: (value: ParameterOptionValue) => void;
};

export function EnumParamControl({ param, value, disabled, onChange }: EnumParamControlProps) {
  const options = param.options ?? [];
  return (
    <DropdownMenu>
      <DropdownMenuTrigger>
        <Button
          variant="outline"
          size="xs"
          aria-label={param.label}
          disabled={disabled || options.length <= 1}
          className="h-7 gap-1 px-2 text-text-heading"
        >
          <span className="max-w-[6.25rem] truncate">{enumButtonLabel(param, value)}</span>
          <ChevronIcon className="text-text-muted" />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuRadioGroup
          value={value}
          onValueChange={(chosen) => {
            const option = enumOptionFor(param, chosen);
            if (option) onChange(option.value);
          }}
        >
          {options.map((option) => (
            <DropdownMenuRadioItem key={String(option.value)} value={String(option.value)}>
              {option.label}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
