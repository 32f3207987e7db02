-- Enter World: the chosen character is picked on the chosen line.
function OnEnterWorld(id)
    SendSelCharPick()
end
