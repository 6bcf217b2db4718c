import { useWorkflowStore } from "../../editor/workflowStore";

export const PROMPT_PLACEHOLDER = "Describe what you want...";

/** Writes the typed prompt, as typed, into the node's current inputs. */
export function writePrompt(nodeId: string, prompt: string): void {
  const store = useWorkflowStore.getState();
  const data = store.nodes.find((node) => node.id === nodeId)?.data;
  const inputs = (data?.inputs as Record<string, unknown> | undefined) ?? {};
  store.updateNode(nodeId, { inputs: { ...inputs, prompt } });
}

/** Puts the caret back where it was once the written value has come back. */
export function keepCaret(field: HTMLTextAreaElement): void {
  const { selectionStart, selectionEnd } = field;
  requestAnimationFrame(() => {
    if (document.activeElement === field) field.setSelectionRange(selectionStart, selectionEnd);
  });
}
